// The subsystem object of the profile system.
#include "engine/platform/profile/ProfileSystem.h"

namespace tesk {
namespace {
Subsystem<ProfileSystem> g_profileSubsystem("The Profile System", 4,
                                            {.dependencies = {"FileSystem"},
                                             .optionalDependencies = {},
                                             .linked = {"UI System"}});
}  // namespace

ProfileSystem* GetProfileSystem() { return g_profileSubsystem.Get(); }

}  // namespace tesk
