<Template parent="Button"><Text> vv </Text><TranslateText> false </TranslateText><Color> (0.3,0.3,0.4,1) </Color></Template>
