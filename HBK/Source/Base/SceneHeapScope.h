#pragma once

namespace VARO {

// While one lives, its thread allocates from the heap the program keeps for a loaded model's
// bulk (millions of small blocks, where a 2 MiB page costs one fault instead of 512); freed
// blocks go back to whichever heap they came from. Without a heap installed it does nothing,
// as in the libraries' tests.
class SceneHeapScope
{
public:
    // Moves the calling thread to the model's heap and answers the heap it was on; put back
    // with `leave`. Set once by the program before any thread runs.
    struct Switch
    {
        unsigned (*enter)();
        void (*leave)(unsigned previous);
    };
    static void Install(const Switch& heapSwitch);

    SceneHeapScope();
    ~SceneHeapScope();
    SceneHeapScope(const SceneHeapScope&) = delete;
    SceneHeapScope& operator=(const SceneHeapScope&) = delete;

private:
    unsigned previous = 0;
    bool entered = false;
};

} // namespace VARO
