<Template parent="SAEnableSpecialCamera"><Model>DATA/objects/scripts/toggle</Model><Placeable>true</Placeable><WitchWorld>0</WitchWorld><Image>data/textures/wood</Image></Template>
