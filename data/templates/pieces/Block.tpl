<Template parent="StaticBody"><Model>DATA/objects/pieces/block</Model><Friction>0.7</Friction><Image>data/textures/stone</Image></Template>
