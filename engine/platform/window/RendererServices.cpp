/*
 * Keeps the one process-wide RendererServices pointer in an atomic, so any thread can read
 * whichever renderer is installed.
 */
#include "engine/platform/window/RendererServices.h"

#include <atomic>

namespace tesk {

namespace {
std::atomic<RendererServices*> g_services{nullptr};
}  // namespace

RendererServices* GetRendererServices() { return g_services.load(); }
void SetRendererServices(RendererServices* services) { g_services.store(services); }

}  // namespace tesk
