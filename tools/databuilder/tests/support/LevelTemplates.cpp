/*
 * Fills a test's folder with template files, small texts held in the code itself. One table pairs
 * a template's name with its text, and a loop writes each pair below templates/pieces unless the
 * caller left that name out. A second loop then writes three ground skins below templates/ground
 * from one shared text. Nothing is read back or returned, and the folder passed in is the only
 * thing changed, so a test has to call this before it makes anything that needs the templates.
 */
#include "support/LevelTemplates.h"

#include "DataBuilder/DemoLevels.h"

#include <algorithm>

namespace DataBuilderTest
{

// A name in leftOut has to equal a table name exactly, case included. One that matches no row is
// ignored without a word, so a misspelt name leaves its template in place and the test would not
// see the gap it meant to make. Rows are left out singly: without the global talk, its speaker
// SATalkVorn is still written. The ground skins are outside this choice and are written whatever
// the list holds.
void WriteLevelTemplates(const TestSupport::ScratchFolder& folder, std::initializer_list<std::string> leftOut)
{
    namespace Name = DataBuilder::PieceTemplateName;
    // Each row is one whole file. Neighbouring string literals join into a single text, so the
    // line breaks seen here do not reach the file, and a tag may be split between two literals, as
    // the prize's opening tag is, provided the space between its words is kept in one of them. A
    // row gives only the fields set for that piece: the crate has a density of 2.5, the plank
    // names none. Piece names come from the PieceTemplateName constants, so a changed constant
    // moves the file with it; the speaker's row alone uses a literal.
    const struct
    {
        // Serves twice: as the file's name, without folder or extension, and as the key that
        // leftOut is compared with.
        const char* name;
        // Goes into the file unchanged. Nothing here checks the markup, so a tag left open in a
        // row surfaces only when something reads the template.
        const char* body;
    } templates[] = {
        {Name::LevelProps,
         "<Template parent=\"LevelProperties\"><Background>mountains</Background></Template>"},
        {Name::Crate,
         "<Template parent=\"DynamicBody\"><Model>DATA/objects/pieces/crate</Model><Density>2.5</Density>"
         "<Image>data/textures/wood</Image></Template>"},
        {Name::Plank, "<Template parent=\"DynamicBody\"><Model>DATA/objects/pieces/plank</Model>"
                      "<Image>data/textures/wood</Image></Template>"},
        {Name::Wheel, "<Template parent=\"DynamicBody\"><Model>DATA/objects/pieces/wheel</Model>"
                      "<Image>data/textures/metal</Image></Template>"},
        {Name::Block, "<Template parent=\"StaticBody\"><Model>DATA/objects/pieces/block</Model>"
                      "<Image>data/textures/stone</Image></Template>"},
        {Name::Creature, "<Template parent=\"Character\"><Model>DATA/objects/characters/creature</Model>"
                         "<Image>data/textures/creature</Image></Template>"},
        {Name::FemaleCreature,
         "<Template parent=\"Character\"><Model>DATA/objects/characters/creature_female</Model>"
         "<Image>data/textures/creature_female</Image></Template>"},
        {Name::CheckPoint,
         "<Template parent=\"MiniLevelCheckPoint\"><AnimGroup>gates</AnimGroup><OpenAnim>open</OpenAnim>"
         "<IdleAdditiveAnim>idle</IdleAdditiveAnim></Template>"},
        {Name::Goal, "<Template parent=\"MiniLevelTrigger\"><AnimGroup>gates</AnimGroup></Template>"},
        {Name::Car, "<Template parent=\"Vehicle\"><Model>DATA/objects/pieces/car</Model>"
                    "<WheelsModel>DATA/objects/pieces/carwheel</WheelsModel><NumDoors>2</NumDoors>"
                    "<Image>data/textures/metal</Image></Template>"},
        {Name::Ground, "<Template parent=\"SplinePiece\"><CollisionMask>65537</CollisionMask></Template>"},
        {Name::LevelEvent, "<Template parent=\"SELevel\"></Template>"},
        {Name::DeathEvent, "<Template parent=\"SEDeath\"></Template>"},
        {Name::Group, "<Template parent=\"ScriptRelGroup\"></Template>"},
        {Name::PlayerControl, "<Template parent=\"SAPlayerControl\"></Template>"},
        {Name::StopCreatures, "<Template parent=\"SAStop\"></Template>"},
        {Name::Timer, "<Template parent=\"SATimer\"></Template>"},
        {Name::PlayAnimation, "<Template parent=\"SAPlayAnim\"></Template>"},
        {Name::WalkCreatures, "<Template parent=\"SAWalk\"></Template>"},
        {Name::ShowTutorials, "<Template parent=\"SAShowTuto\"></Template>"},
        {Name::Counter, "<Template parent=\"SACounter\"></Template>"},
        {Name::TalkBubble, "<Template parent=\"SATalk\"><BubbleWidget classname=\"Window\"></BubbleWidget>"
                           "<ButtonAWidget classname=\"Button\"></ButtonAWidget></Template>"},
        {Name::GlobalTalk,
         "<Template parent=\"SATalkGlobal\"><BubbleWidget classname=\"Window\"></BubbleWidget>"
         "<ButtonAWidget classname=\"Button\"></ButtonAWidget></Template>"},
        // The global talk's speaker.
        {"SATalkVorn", "<Template parent=\"AnimatedActor\"><Model>DATA/objects/characters/creature</Model>"
                       "<AnimGroup>creature</AnimGroup></Template>"},
        {Name::Coin, "<Template parent=\"Pickable\"><Model>DATA/objects/pieces/coin</Model></Template>"},
        {Name::Prize,
         "<Template "
         "parent=\"Pickable\"><Model>DATA/objects/pieces/prize</Model><Value>200</Value></Template>"},
        {Name::Magnet, "<Template parent=\"Magnet\"><Model>DATA/objects/pieces/magnet</Model></Template>"},
        {Name::RedPinball,
         "<Template parent=\"DynamicBody\"><Model>DATA/objects/pieces/pinball_red</Model></Template>"},
        {Name::SpringBridge,
         "<Template parent=\"DoubleSpring\"><Model>DATA/objects/pieces/springbridge</Model>"
         "<AttachPoints><_0>(-22.5,0)</_0><_1>(22.5,0)</_1></AttachPoints>"
         "<AttachOffsets><_0>(-22.5,0)</_0><_1>(22.5,0)</_1></AttachOffsets></Template>"},
        {Name::RopeBridge,
         "<Template parent=\"Rope\"><Vector>(44,0)</Vector><SegmentDensity>1</SegmentDensity>"
         "<StartFixed>true</StartFixed><EndFixed>true</EndFixed></Template>"},
        {Name::SeeSaw, "<Template parent=\"Rocker\"><Model>DATA/objects/pieces/seesaw</Model>"
                       "<Controllable>true</Controllable><IsAnchored>true</IsAnchored></Template>"},
        {Name::LineTrigger,
         "<Template parent=\"SELineTrigger\"><Model>DATA/objects/scripts/inverter</Model></Template>"},
        {Name::TimeScale,
         "<Template parent=\"SATimeScale\"><Model>DATA/objects/scripts/delay</Model></Template>"},
        {Name::LookAtCamera,
         "<Template parent=\"SACLookat\"><Model>DATA/objects/scripts/toggle</Model></Template>"},
        {Name::CameraOff,
         "<Template parent=\"SADisableCamera\"><Model>DATA/objects/scripts/toggle</Model></Template>"},
        {Name::Throw,
         "<Template parent=\"SASetVelocity\"><Model>DATA/objects/scripts/delay</Model></Template>"},
        {Name::RedButton,
         "<Template "
         "parent=\"Trigger\"><Model>DATA/objects/pieces/redbutton</Model><AnimGroup>buttons</AnimGroup>"
         "<Color>Red</Color><IsAnchored>true</IsAnchored></Template>"},
        {Name::RedDoor,
         "<Template parent=\"Door\"><Model>DATA/objects/pieces/reddoor</Model><AnimGroup>doors</AnimGroup>"
         "<Color>Red</Color></Template>"},
        {Name::RedSpawner, "<Template parent=\"Spawner\"><Model>DATA/objects/pieces/redspawner</Model>"
                           "<AnimGroup>spawners</AnimGroup><Color>Red</Color></Template>"},
        {Name::Crusher,
         "<Template "
         "parent=\"Killer\"><Model>DATA/objects/pieces/crusher</Model><AnimGroup>killers</AnimGroup>"
         "</Template>"},
        {Name::FlameThrower,
         "<Template parent=\"LineKiller\"><Model>DATA/objects/pieces/flamethrower</Model>"
         "<AnimGroup>killers</AnimGroup><IdleAnim>idle</IdleAnim><AttackAnim>attack</AttackAnim>"
         "<AttackLoopAnim>attackloop</AttackLoopAnim><GoBackToIdleAnim>backtoidle</GoBackToIdleAnim>"
         "<Fixed>true</Fixed></Template>"},
        {Name::ShieldPlank, "<Template parent=\"DynamicBody\"><Model>DATA/objects/pieces/shieldplank</Model>"
                            "<IsStaticForRaycast>true</IsStaticForRaycast></Template>"},
        {Name::RoundBouncer,
         "<Template parent=\"Bouncer\"><Model>DATA/objects/pieces/roundbouncer</Model></Template>"},
        {Name::AimedCanon, "<Template parent=\"Canon\"><Model>DATA/objects/pieces/canon</Model>"
                           "<AngleCanBeChanged>true</AngleCanBeChanged></Template>"},
        {Name::RedTeleporter,
         "<Template parent=\"Swallower\"><Model>DATA/objects/pieces/swallower</Model>"
         "<AnimGroup>swallower</AnimGroup><SwallowAnim>swallow</SwallowAnim><Teleports>true</Teleports>"
         "</Template>"},
        {Name::RedTeleportExit,
         "<Template parent=\"TeleporterOut\"><Model>DATA/objects/pieces/teleportexit</Model>"
         "<AnimGroup>teleporter</AnimGroup><Idle>idle</Idle></Template>"},
        {Name::Bomb,
         "<Template parent=\"Explosive\"><Model>DATA/objects/pieces/bomb</Model>"
         "<AnimGroup>bombs</AnimGroup><BlowAnim>blow</BlowAnim><WaitingToBlowAnim>wait</WaitingToBlowAnim>"
         "</Template>"},
        {Name::WindFan,
         "<Template "
         "parent=\"ForceField\"><Model>DATA/objects/pieces/windfan</Model><AnimGroup>fans</AnimGroup>"
         "<DoAnim>spin</DoAnim><BlurAnim>blur</BlurAnim><Color>Wind</Color></Template>"},
    };
    // The loop takes its length from the array, so a new row is written with no other change.
    for (const auto& entry : templates)
    {
        // The list holds std::string, so the comparison with the row's char pointer goes by
        // content and not by address; a caller may use the constant or spell the name out.
        // Reaching the end of the list means the name was not left out: SATalkVorn then becomes
        // templates/pieces/SATalkVorn.tpl. Leaving a name out only skips the write, so a file that
        // an earlier call put in the same folder is not removed.
        if (std::find(leftOut.begin(), leftOut.end(), entry.name) == leftOut.end())
            folder.WriteFile(std::string("templates/pieces/") + entry.name + ".tpl", entry.body);
    }
    // The skins differ only in file name and DisplayName: ice becomes templates/ground/ice.tpl
    // with the display name ice, yet keeps the thickness of 4, the depth of 14, the soil fill and
    // the jungle model pattern of the others. One set of ground models therefore serves all three.
    // The text is joined by concatenation and does not pass through a formatting call here, so the
    // %d reaches the file as it stands, for the template's reader to fill in.
    for (const char* skin : {"jungle", "ice", "spikes"})
        folder.WriteFile(
            std::string("templates/ground/") + skin + ".tpl",
            std::string("<Template parent=\"SplinePieceTemplate\"><DisplayName>") + skin +
                "</DisplayName><Thickness>4</Thickness><Depth>14</Depth>"
                "<ClosedSplineFillMaterial>data/textures/ground_soil</ClosedSplineFillMaterial>"
                "<ModelNameTemplate>DATA/objects/ground/jungle_%d</ModelNameTemplate></Template>");
}

} // namespace DataBuilderTest
