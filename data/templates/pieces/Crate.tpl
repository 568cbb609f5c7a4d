<Template parent="DynamicBody"><Model>DATA/objects/pieces/crate</Model><Density>1</Density><Friction>0.6</Friction><Image>data/textures/wood</Image></Template>
