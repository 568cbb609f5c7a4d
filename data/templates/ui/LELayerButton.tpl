<Template parent="Button"><Position> (0.22,0.94) </Position><Size> (0.06,0.04) </Size><ToggleSwitch> 1 </ToggleSwitch><TranslateText> false </TranslateText><Color> (0.3,0.3,0.4,1) </Color></Template>
