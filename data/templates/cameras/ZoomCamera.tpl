<Template parent="GameCameraMode"><Zmax>900</Zmax><Zmin>1</Zmin></Template>
