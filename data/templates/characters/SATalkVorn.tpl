<Template parent="AnimatedActor"><Model>DATA/objects/characters/creature</Model><AnimGroup>creature</AnimGroup><ModelRenderAdditionalScale> (0.45,0.45,0.45) </ModelRenderAdditionalScale></Template>
