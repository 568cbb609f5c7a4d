<Template parent="Magnet"><Model>DATA/objects/pieces/magnet</Model><ActionRadius>14</ActionRadius><MaxForce>60</MaxForce><MaxVelocity>12</MaxVelocity><Image>data/textures/metal</Image></Template>
