<Template parent="StaticBody"><Model>DATA/objects/pieces/block</Model><Friction>0.7</Friction><CollisionMask>65537</CollisionMask><Image>data/textures/stone</Image></Template>
