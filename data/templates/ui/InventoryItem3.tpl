<Template parent="Button"><Size> (0.28,0.08) </Size><Color> (0.6,0.4,0.3,1) </Color></Template>
