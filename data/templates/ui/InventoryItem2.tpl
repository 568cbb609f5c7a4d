<Template parent="Button"><Size> (0.115,0.85) </Size><Color> (1,1,1,1) </Color></Template>
