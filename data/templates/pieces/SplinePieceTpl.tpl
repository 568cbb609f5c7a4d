<Template parent="SplinePiece"><CollisionMask>65537</CollisionMask></Template>
