<Template parent="Button"><Size> (0.9,0.1) </Size><Color> (0.3,0.5,0.3,1) </Color></Template>
