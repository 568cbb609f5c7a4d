<Template parent="GameCameraMode"></Template>
