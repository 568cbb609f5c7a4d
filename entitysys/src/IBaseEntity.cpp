/*
 * Defines the abstract IBaseEntity class for the class system, with no properties described.
 */
#include "Entities/IBaseEntity.h"

namespace Entities
{

CF_IMPLEMENT_ABSTRACT_CLASS(IBaseEntity, "IBaseEntity", 1)

void IBaseEntity::Describe(CF::ClassBuilder<IBaseEntity>&) {}

} // namespace Entities
