<Template parent="Button"><Size> (0.1,0.05) </Size><ToggleSwitch> 1 </ToggleSwitch><Color> (0.3,0.3,0.4,1) </Color></Template>
