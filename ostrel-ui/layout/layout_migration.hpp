#pragma once
// States of layout version 0 and 1 counted panel heights in half the units
// of today's grid.
namespace ostrel {

struct InstanceState;

// For v 0 or 1: every height doubles on its 8 bits, then 0 becomes 1 and
// anything above 5 becomes 5; v becomes 2. Later versions are left alone.
void migrate_instance_layout(InstanceState& instance);

}  // namespace ostrel
