<Template parent="LevelProperties"><Background>mountains</Background><Placeable>false</Placeable></Template>
