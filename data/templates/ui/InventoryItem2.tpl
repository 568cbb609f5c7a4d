<Template parent="Button"><Size> (0.44,0.1) </Size><Color> (0.3,0.4,0.6,1) </Color></Template>
