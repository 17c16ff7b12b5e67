#pragma once
// The wx host's insides shared by the module's own files: the list of frames
// waiting for their first layout (see wxTeskFrame), which frames join when
// made and leave when destroyed, and the per-frame steps.
namespace tesk {

class wxTeskFrame;

void AddPendingFrame(wxTeskFrame* frame);
void RemovePendingFrame(wxTeskFrame* frame);

// What the host does each frame once the toolkit runs (PumpWxEvents and
// RunWxIdle check that first): hand it its pending events, bounded, and
// run its idle processing.
void PumpStartedToolkit();
void IdleStartedToolkit();

// A function of the toolkit's own libraries (its native widgets' calls the
// wx classes do not offer), looked up at run time: only its libraries, not
// its headers, are here. Null when there is none (another toolkit).
void* ToolkitFunction(const char* name);

}  // namespace tesk
