<Template parent="AutomaticCameraMode"></Template>
