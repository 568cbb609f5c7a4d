<Template parent="SplinePieceTemplate"><DisplayName>ice</DisplayName><Thickness>2</Thickness><Depth>14</Depth><Friction>20</Friction><SegmentLength>3</SegmentLength><Kills>false</Kills></Template>
