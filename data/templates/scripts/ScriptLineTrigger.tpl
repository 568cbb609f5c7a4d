<Template parent="SELineTrigger"><Model>DATA/objects/scripts/inverter</Model><Placeable>true</Placeable><WitchWorld>0</WitchWorld><Image>data/textures/stone</Image></Template>
