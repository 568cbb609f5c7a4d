<Template parent="Slider"><Size> (0.9,0.05) </Size><Color> (0.3,0.3,0.4,1) </Color><KnobColor> (1,1,1,1) </KnobColor></Template>
