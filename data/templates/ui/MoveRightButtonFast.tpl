<Template parent="Button"><Text> &gt;&gt; </Text><TranslateText> false </TranslateText><Color> (0.3,0.3,0.4,1) </Color></Template>
