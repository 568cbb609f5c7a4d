<Template parent="DynamicBody"><Model>DATA/objects/pieces/plank</Model><Density>0.8</Density><Friction>0.8</Friction><Image>data/textures/wood</Image></Template>
