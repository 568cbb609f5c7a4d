<Template parent="LevelProperties"><Background>mountains</Background></Template>
