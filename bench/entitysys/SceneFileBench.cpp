// Loading a 5 000-actor scene from memory in both forms. "Read" builds the entities and hands them back
// (the object loaders' work); "ReadAndRegister" also fixes them up and registers them with the entities
// manager, as a level load does. Their ratio is the loaders' share. Clearing the scene between runs is
// not timed.
#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Entities/Actor.h"
#include "Entities/LoadSave.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "support/ActorRig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace SceneFileBench
{

constexpr unsigned ActorCount = 5000;

enum class Form
{
    Xml,
    Binary
};

template <typename Serializer> std::vector<char> SaveWith(const std::vector<Entities::SceneEntity*>& roots)
{
    std::vector<char> buffer(64u << 20);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    Serializer serializer(stream);
    Entities::LoadSave scene;
    scene.BeginSaveScene(&serializer, false);
    for (Entities::SceneEntity* root : roots)
        scene.SaveRootTo(root, &serializer, true, nullptr, false);
    scene.EndSaveScene(&serializer, false);
    serializer.EndSave();
    buffer.resize(stream.Tell());
    return buffer;
}

// Five thousand actors, a hundred roots of fifty, written into memory in one form.
class SceneFile
{
public:
    explicit SceneFile(Form form) : m_Form(form)
    {
        std::vector<Entities::SceneEntity*> roots;
        for (unsigned i = 0; i < ActorCount; ++i)
        {
            const System::EntityId parent = i % 50 == 0 ? 0 : i - i % 50 + 1;
            Entities::Actor* actor = m_Rig.AddActor(i + 1, i % 2 == 0 ? "rock" : "", parent);
            actor->SetPosition(Math::Vec3(static_cast<float>(i % 50), 0.0f, static_cast<float>(i / 50)));
            if (parent == 0)
                roots.push_back(actor);
        }
        m_Bytes = form == Form::Xml ? SaveWith<CF::XMLSerializer>(roots) : SaveWith<CF::BinSerializer>(roots);
        ClearScene();
    }

    // Reads the scene; registered, the entities go to the manager, else they are handed back in `out`.
    unsigned Read(bool reg, Entities::LoadSave::EntityList* out)
    {
        System::MemoryStream stream(m_Bytes.data(), m_Bytes.size(), false);
        Entities::LoadSave scene;
        if (m_Form == Form::Xml)
        {
            CF::XMLLoader loader(stream);
            scene.LoadFullSceneFrom(&loader, out, false, reg, false);
        }
        else
        {
            CF::BinLoader loader(stream);
            scene.LoadFullSceneFrom(&loader, out, false, reg, false, nullptr);
        }
        if (reg)
            m_Rig.Manager().Flush();
        return out ? static_cast<unsigned>(out->size()) : ActorCount;
    }

    void ClearScene()
    {
        m_Rig.Manager().ClearScene(true);
        m_Rig.Manager().Flush();
    }

    std::size_t Bytes() const { return m_Bytes.size(); }

private:
    EntityTest::ActorRig m_Rig;
    Form m_Form;
    std::vector<char> m_Bytes;
};

void LoadScene(benchmark::State& state, Form form, bool reg)
{
    // Keeps the set-up and loading lines out of the report.
    TestSupport::LogCapture quiet;
    SceneFile file(form);
    unsigned entities = 0;
    for (auto _ : state)
    {
        Entities::LoadSave::EntityList loaded;
        entities = file.Read(reg, reg ? nullptr : &loaded);
        state.PauseTiming();
        for (Entities::SceneEntity* entity : loaded)
            entity->Destruct(true);
        file.ClearScene();
        state.ResumeTiming();
    }
    state.counters["entities_per_s"] =
        benchmark::Counter(entities, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_bytes"] = static_cast<double>(file.Bytes());
}

BENCHMARK_CAPTURE(LoadScene, XmlRead, Form::Xml, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadScene, XmlReadAndRegister, Form::Xml, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadScene, BinaryRead, Form::Binary, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadScene, BinaryReadAndRegister, Form::Binary, true)->Unit(benchmark::kMillisecond);

} // namespace SceneFileBench
