// Level loading: a level of 2 000 pieces (crates from their template, placed on the grid, a third with an
// image of their own) read from its binary and its XML form, in milliseconds, with pieces per second: first
// with the heap handing freed memory back to the system between loads (the reference), then with the heap
// kept as the program keeps it.
#include "System/Memory.h"
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelFiles.h"
#include "support/LevelRig.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int PieceCount = 2000;

std::string WrittenLevel(EditorTest::LevelRig& rig, bool binary)
{
    System::TVector<Vorn::Piece*> pieces;
    for (int i = 0; i < PieceCount; ++i)
    {
        PieceTest::TestPiece* crate = rig.NewCrate(static_cast<System::EntityId>(100 + i),
                                                   Math::Vec3(2.5f * (i % 100), 2.5f * (i / 100), 0));
        if (i % 3 == 0)
            crate->SetImage("crate_" + std::to_string(i % 7) + ".png");
        pieces.push_back(crate);
    }
    // A budget no level here reaches: a stream that grows as it is written.
    TestSupport::FailingStream stream(1u << 30);
    Vorn::LevelFiles::WriteLevel(stream, pieces, binary);
    EditorTest::DestroyAll(pieces);
    return stream.Bytes();
}

void ReadLevel(benchmark::State& state, bool binary)
{
    EditorTest::LevelRig rig;
    std::string bytes = WrittenLevel(rig, binary);
    TestSupport::LogCapture quiet;
    for (auto _ : state)
    {
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        Entities::LoadSave::EntityList read;
        Vorn::LevelFiles::ReadLevel(stream, binary, read);
        state.PauseTiming();
        EditorTest::DestroyAll(read);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PieceCount);
}

void ReadBinaryLevel(benchmark::State& state)
{
    ReadLevel(state, true);
}

void ReadXmlLevel(benchmark::State& state)
{
    ReadLevel(state, false);
}

// The heap policy holds for the rest of the process: these run after the reference.
void ReadBinaryLevelKeptHeap(benchmark::State& state)
{
    System::KeepFreedMemory();
    ReadLevel(state, true);
}

void ReadXmlLevelKeptHeap(benchmark::State& state)
{
    System::KeepFreedMemory();
    ReadLevel(state, false);
}

BENCHMARK(ReadBinaryLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXmlLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinaryLevelKeptHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXmlLevelKeptHeap)->Unit(benchmark::kMillisecond);

} // namespace
