#pragma once
// One component of an effect file: the part of an effect that a played
// instance runs as one component instance. The only kind is the particle
// effect (ParticleEffectDefinition).
#include <memory>
#include <string>

namespace tesk {

class EffectDefinition;
class EffectEmitter;
class EffectComponentInstance;
class NamedParams;

class EffectComponentDefinition {
 public:
  EffectComponentDefinition(EffectDefinition* owner, std::string name)
      : m_name(std::move(name)), m_owner(owner) {}
  virtual ~EffectComponentDefinition() = default;
  EffectComponentDefinition(const EffectComponentDefinition&) = delete;
  EffectComponentDefinition& operator=(const EffectComponentDefinition&) = delete;

  // A new running copy on the emitter; the variables (may be null) override
  // the file's declared ones.
  virtual std::unique_ptr<EffectComponentInstance> CreateInstance(EffectEmitter* emitter,
                                                                  const NamedParams* variables) = 0;

  const std::string& GetName() const { return m_name; }
  EffectDefinition* GetOwner() const { return m_owner; }

 protected:
  std::string m_name;
  EffectDefinition* m_owner;
};

}  // namespace tesk
