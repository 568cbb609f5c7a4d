// The level editor's level files: reading levels into the page (the level properties first, new ids on
// import, the editor's splines), writing them, and the toolbar commands with their common dialog.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Localization/LocaleManager.h"
#include "New3D/MeshManager.h"
#include "OSWin/Dialogs.h"
#include "System/Deterministic.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "Vorn/Piece.h"
#include "Vorn/SplinePiece.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace Vorn
{

namespace
{

// Pairs of a description and a pattern, each ended by a zero, the list by an empty text.
const char LevelFilter[] = "All (*.*)\0*.*\0"
                           "Ascii level (*.xlv)\0*.xlv\0"
                           "Binary level (*.blv)\0*.blv\0"
                           "Replay (*.rpl)\0*.rpl\0";
// "Binary level (*.blv)".
constexpr DWORD PresetFilterIndex = 3;
// Where the dialogs start: the designer's own levels, made on first use. The game's levels are offered
// beside them, to open only: the game data may be read-only.
const char UserLevelFolder[] = "@/Levels/";
// It ends in a slash because OpenLastPlayedLevel puts the level's name straight after it.
const System::TString GameLevelFolder = "~/DATA/levels/";

// A key without a translation is shown without its "#ui:" prefix, so "#ui:MyLevels" falls back to
// "MyLevels". The key must therefore begin with that prefix.
System::TString TranslatedText(const char* key)
{
    Localization::LocaleManager* locale = Localization::LocaleManager::Inst();
    bool found = false;
    const System::TString text = locale ? locale->Translate(key, &found) : System::TString();
    return found ? text : System::TString(key + std::strlen("#ui:"));
}

// Runs before each dialog and does nothing once the folder exists or when no writable native path
// can be had for it. Missing parent folders are made too.
void MakeUserLevelFolder()
{
    std::string native;
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files || files->Exists(UserLevelFolder) || !files->WritableNativePath(UserLevelFolder, native))
        return;
    // With an error code passed in, a failure is reported here and not thrown, so the dialog still
    // opens after the warning.
    std::error_code error;
    std::filesystem::create_directories(native, error);
    if (error)
        Tprintf("WARNING> Unable to make the level folder '%s': %s\n", native.c_str(),
                error.message().c_str());
}

// Walks the zero-separated list two texts at a time. "All (*.*)" has 9 characters, so the pointer
// moves on by 10 and lands on its pattern "*.*".
System::TVector<OSWin::FileFilter> ParseFilter(const char* filter)
{
    System::TVector<OSWin::FileFilter> filters;
    while (*filter)
    {
        OSWin::FileFilter entry;
        entry.Description = filter;
        filter += entry.Description.size() + 1;
        entry.Pattern = filter;
        filter += entry.Pattern.size() + 1;
        filters.push_back(entry);
        // An empty pattern may already be the list's end, and stepping on could read past the
        // array. The entry stays in the result, so users of a pattern must allow for an empty one.
        if (entry.Pattern.empty())
            break;
    }
    return filters;
}

bool Inherits(const CF::IPropContainer* object, System::ClassId base)
{
    return CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), base);
}

// LoadLevel calls this after AddPiece, and for an imported piece after its new id is set, so the
// manager meets the piece under its final id.
void RegisterPiece(Piece* piece)
{
    Entities::EntitiesManager::Inst().Register(piece, true, CF::LoadingSessionHolder(), true, 0);
}

} // namespace

bool LevelEditor::IsBinaryLevelFile(const System::TString& path)
{
    return LevelFiles::IsBinaryLevelFile(path);
}

// Fills the path only when a file was chosen; on cancel it returns false and leaves the caller's
// path as it was. Opening demands an existing file, while saving may name a new one.
bool LevelEditor::ShowFileDialog(const char* title, const char* filter, System::TString& path, bool open)
{
    OPENFILENAMEA dialog;
    dialog.Title = title;
    dialog.Filters = ParseFilter(filter);
    dialog.nFilterIndex = PresetFilterIndex;
    dialog.Flags = open ? OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST : OFN_CREATEPROMPT;
    MakeUserLevelFolder();
    dialog.File = UserLevelFolder;
    dialog.Places = {{TranslatedText("#ui:MyLevels"), UserLevelFolder, false},
                     {TranslatedText("#ui:GameLevels"), GameLevelFolder, true}};
    const BOOL chosen = open ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog);
    if (!chosen)
        return false;
    path = dialog.File;
    const DWORD index = dialog.nFilterIndex;
    // The filter index counts from 1, hence the lower bound and the subtraction. With index 3 the
    // pattern is "*.blv", and dropping its star turns a typed "cave" into "cave.blv".
    if (!open && path.find('.') == System::TString::npos && index >= 1 && index <= dialog.Filters.size())
    {
        const System::TString& pattern = dialog.Filters[index - 1].Pattern;
        if (!pattern.empty())
            path += pattern.substr(1);
    }
    return true;
}

bool LevelEditor::SaveLevelToStream(System::IDataStream& stream, bool binary)
{
    return LevelFiles::WriteLevel(stream, m_Pieces, binary);
}

bool LevelEditor::WriteLevelFile(const System::TString& path)
{
    return LevelFiles::WriteLevelFile(path, m_Pieces);
}

// Returns true only when the whole level was read. A false result does not mean an empty page:
// LoadLevel adds the pieces it got before the reading failed.
bool LevelEditor::OpenLevel(const System::TString& path)
{
    // Set before anything can fail, so it names the last level tried, not the last one read.
    m_OpenedLevelPath = path;
    m_LevelReadInPart = false;
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("WARNING> Unable to open level stream from file '%s'\n", path.c_str());
        return false;
    }
    if (LevelFiles::IsReplayFile(path))
    {
        Tprintf("WARNING> Unable to load a level from a replay file because the replay feature is not "
                "compiled\n");
        return false;
    }
    // Level properties are taken from the file and the stored ids are kept, unlike an import,
    // which asks for the opposite of both.
    const bool whole = LoadLevel(*stream, true, IsBinaryLevelFile(path), true, false);
    // OnSaveLevelButton looks at this mark and refuses to write an incomplete level over its own
    // file.
    m_LevelReadInPart = !whole;
    return whole;
}

void LevelEditor::OpenLastPlayedLevel()
{
    // The scripts give the name. When they have none, the page keeps the level it holds.
    const System::TString name = ScriptedEventString("GetLevelName");
    if (name.empty())
        return;
    ClearLevel(false, true);
    // The level is the game's: Save asks for a place of the designer's own.
    if (!OpenLevel(GameLevelFolder + name) && !(m_Context && m_Context->CurrentLevel))
        ClearLevel(true, true);
    ResetInventoryCounts();
}

// Reads all objects first, then settles the level properties, then adds and registers the pieces
// one by one, and remaps ids last. A partial read goes through the same steps with the objects it
// yielded; only the return value tells the caller.
bool LevelEditor::LoadLevel(System::IDataStream& stream, bool levelPropertiesFirst, bool binary,
                            bool rebuildSplines, bool newIds)
{
    GameManager::Inst().ClearDeathReasonsAndLevelTraps();
    // The load runs from a reset deterministic state and the caller's state comes back at the end.
    // A return added between the two must pop the state as well.
    System::Deterministic::PushState();
    System::Deterministic::Reset();
    if (m_GameMode)
        rebuildSplines = false;
    if (m_Game)
        Stop();

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    Entities::LoadSave::EntityList objects;
    const bool whole = LevelFiles::ReadLevel(stream, binary, objects);

    if (levelPropertiesFirst)
    {
        // Only a warning: the loop below finds the properties wherever they stand in the list.
        if (!objects.empty() && !Inherits(objects.front(), LevelProperties::StaticClassId))
            Tprintf("WARNING> LevelProperties is not the first piece, meshs loaded before load of "
                    "LevelProperties will not use the specialised backgroup version (like cube instead of "
                    "cube_forest).\n");
        // Emptied first, so that a level found in the loop below can only be one from this same
        // stream.
        m_Context->CurrentLevel = nullptr;
        Entities::LoadSave::EntityList rest;
        for (Entities::SceneEntity* object : objects)
        {
            if (!Inherits(object, LevelProperties::StaticClassId))
            {
                rest.push_back(object);
                continue;
            }
            if (LevelProperties* earlier = m_Context->CurrentLevel)
            {
                Tprintf("WARNING> More than one LevelProperties found, cleaning up...\n");
                // The context lets go before the object is destroyed, so it never points at a dead
                // level. The last properties win: with A and then B in the file, A is destroyed
                // and B stays.
                m_Context->CurrentLevel = nullptr;
                earlier->Destruct(true); // leaves m_Pieces through RemovePiece
            }
            auto* level = static_cast<LevelProperties*>(object);
            m_Context->CurrentLevel = level;
            AddPiece(level, "LevelProps");
        }
        objects.swap(rest);
        // Registration waits until the loop is over, so only the surviving properties reach the
        // entities manager.
        if (m_Context->CurrentLevel)
            RegisterPiece(m_Context->CurrentLevel);
        else
            ResetLevelProperties();
    }
    // Comes before the other pieces are registered, because meshes loaded ahead of the level
    // properties miss the variants made for its background. On an import this is the level already
    // on the page.
    if (m_Context->CurrentLevel)
        m_Context->CurrentLevel->ApplyBackground(true);

    // Both are used only with new ids: the map leads from the id in the file to the one given
    // here, and the list holds the pieces to remap and select afterwards.
    Piece::IdMap newIdsByOld;
    System::TVector<Piece*> imported;
    for (Entities::SceneEntity* object : objects)
    {
        // An import drops the file's level properties here, so the page keeps its own. On an
        // ordinary load they have already left the list. Neither kind of dropped object was added
        // or registered, so destroying it is enough.
        if (Inherits(object, LevelProperties::StaticClassId) || !Inherits(object, Piece::StaticClassId))
        {
            object->Destruct(true);
            continue;
        }
        auto* piece = static_cast<Piece*>(object);
        if (newIds)
        {
            // The old id must be read before SetId replaces it, as it is the key under which other
            // pieces still refer to this one.
            const System::EntityId oldId = piece->GetId();
            const System::EntityId newId = entities.GenerateUniqueEntityId(1);
            newIdsByOld[oldId] = newId;
            Tprintf("ID of piece %u (%s) has been changed to %u\n", oldId,
                    CF::ClassFactory::Inst().GetClassNameFromId(piece->GetClassId()), newId);
            piece->SetId(newId);
            imported.push_back(piece);
        }
        AddPiece(piece, System::TString());
        RegisterPiece(piece);
        if (rebuildSplines && Inherits(piece, SplinePiece::StaticClassId))
        {
            // Each spline piece gets a fresh curve in the page's spline editor. The curve is
            // rebuilt first, as the mesh is generated after it.
            auto* splinePiece = static_cast<SplinePiece*>(piece);
            const Spline* spline = m_SplineEditor.CreateSpline();
            splinePiece->RebuildCurve(*m_SplineEditor.FindHandle(spline), true);
            splinePiece->GenerateMesh(true);
        }
    }
    entities.Flush();

    // The old selection goes first, so that exactly the imported pieces end up selected and can be
    // moved together.
    if (newIds)
    {
        CancelDrag();
        ClearSelection();
        RefreshPropertyWindow();
        for (Piece* piece : imported)
        {
            // Possible only now that the map is complete: if piece 7 refers to piece 9 further
            // down the list, 9 had no new id yet when 7 was added.
            piece->RemapIds(newIdsByOld);
            Select(piece);
        }
    }
    // Still inside the reset deterministic state, so this first step does not disturb the caller's
    // state either.
    entities.PreExecute(MyApp::GetStep());
    System::Deterministic::PopState();
    return whole;
}

// Refused in the middle of a drag, press, link or spline edit. A running game is stopped before
// its pieces are cleared.
bool LevelEditor::OnNewLevelButton(UI::Widget*, Msg::Message*, void*)
{
    if (IsBusy())
        return false;
    Stop();
    // The first argument is true because no load follows; the callers about to load a level pass
    // false.
    ClearLevel(true, true);
    m_LevelReadInPart = false;
    ResetInventoryCounts();
    return false;
}

// Cancelling the dialog keeps the current level, though a running game has been stopped by then.
bool LevelEditor::OnOpenLevelButton(UI::Widget*, Msg::Message*, void*)
{
    if (IsBusy())
        return false;
    Stop();
    System::TString path;
    if (!ShowFileDialog("Open level", LevelFilter, path, true))
        return false;
    ClearLevel(false, true);
    // Templates and meshes are dropped between the two levels: after the clearing, when the old
    // pieces no longer use them, and before the new level loads its own.
    CF::TemplateFactory::Inst().ClearTemplatesInstances();
    if (New3D::MeshManager* meshes = New3D::MeshManager::Inst())
        meshes->DeleteUnusedResources();
    OpenLevel(path);
    ResetInventoryCounts();
    // Save now goes to this file without asking. After a partial read the mark set by OpenLevel
    // holds it back.
    m_LevelFileName = path;
    return false;
}

// Adds the file's pieces to the level on the page instead of replacing it. It does not go through
// OpenLevel, so the opened path, the save name and the partial-read mark still describe the level
// being edited.
bool LevelEditor::OnImportLevelButton(UI::Widget*, Msg::Message*, void*)
{
    if (IsBusy())
        return false;
    Stop();
    System::TString path;
    if (!ShowFileDialog("Import level", LevelFilter, path, true))
        return false;
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("WARNING> Unable to open level stream from file '%s'\n", path.c_str());
        return false;
    }
    LoadLevel(*stream, false, IsBinaryLevelFile(path), true, true);
    return false;
}

bool LevelEditor::OnSaveLevelButton(UI::Widget* widget, Msg::Message* message, void* user)
{
    if (IsBusy())
        return false;
    Stop();
    // A level that has never had a file is sent to the dialog.
    if (m_LevelFileName.empty())
        return OnSaveLevelAsButton(widget, message, user);
    // Writing now would replace the complete file with the part that was read and lose the rest.
    if (m_LevelReadInPart)
    {
        Tprintf("ERROR> Level '%s' was read only in part: not saved over it, use Saveas\n",
                m_LevelFileName.c_str());
        return false;
    }
    Tprintf("DEBUG> Saving current scene...\n");
    WriteLevelFile(m_LevelFileName);
    return false;
}

bool LevelEditor::OnSaveLevelAsButton(UI::Widget*, Msg::Message*, void*)
{
    if (IsBusy())
        return false;
    Stop();
    System::TString path;
    if (!ShowFileDialog("Save level", LevelFilter, path, false))
        return false;
    WriteLevelFile(path);
    // The page belongs to the new file from here on, which no longer stands for a partly read
    // level, so later saves may write to it directly.
    m_LevelFileName = path;
    m_LevelReadInPart = false;
    return false;
}

} // namespace Vorn
