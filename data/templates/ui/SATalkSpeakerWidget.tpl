<Template parent="Window3D"><Position> (0.02,0.7) </Position><Size> (0.22,0.28) </Size><Color> (1,1,1,0) </Color></Template>
