<Template parent="Button"><Size> (0.2,0.05) </Size><Color> (1,1,1,1) </Color></Template>
