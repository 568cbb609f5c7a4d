<Template parent="DynamicBody"><Model>DATA/objects/pieces/wheel</Model><Density>1.2</Density><Friction>0.9</Friction><Image>data/textures/metal</Image></Template>
