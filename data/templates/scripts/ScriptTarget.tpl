<Template parent="TargetHelper"><Model>DATA/objects/scripts/group</Model><Placeable>true</Placeable><WitchWorld>0</WitchWorld><Image>data/textures/ui_selection</Image></Template>
