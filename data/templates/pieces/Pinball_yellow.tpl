<Template parent="DynamicBody"><Model>DATA/objects/pieces/wheel</Model><Density>0.5</Density><Bounciness>0.8</Bounciness><Image>data/textures/metal</Image></Template>
