<Template parent="AnimatedActor"><Model>DATA/objects/characters/creature</Model><AnimGroup>creature</AnimGroup></Template>
