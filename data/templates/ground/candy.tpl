<Template parent="SplinePieceTemplate"><DisplayName>candy</DisplayName><Thickness>2</Thickness><Depth>14</Depth><Friction>200</Friction><SegmentLength>3</SegmentLength><Kills>false</Kills></Template>
