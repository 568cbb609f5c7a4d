<Template parent="SplinePiece"><CollisionMask>65537</CollisionMask><Placeable>false</Placeable></Template>
