<Template parent="SplinePieceTemplate"><DisplayName>spikes</DisplayName><Thickness>2</Thickness><Depth>6</Depth><Friction>200</Friction><SegmentLength>3</SegmentLength><Kills>true</Kills></Template>
