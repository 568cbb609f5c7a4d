<Template parent="SplinePieceTemplate"><DisplayName>space</DisplayName><Thickness>2</Thickness><Depth>14</Depth><Friction>150</Friction><SegmentLength>3</SegmentLength><Kills>false</Kills></Template>
