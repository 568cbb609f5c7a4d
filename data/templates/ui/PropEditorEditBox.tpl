<Template parent="EditBox"><Size> (0.9,0.05) </Size><Color> (0.25,0.25,0.3,1) </Color></Template>
