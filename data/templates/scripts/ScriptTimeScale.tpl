<Template parent="SATimeScale"><Model>DATA/objects/scripts/delay</Model><Placeable>true</Placeable><WitchWorld>0</WitchWorld><Image>data/textures/metal</Image></Template>
