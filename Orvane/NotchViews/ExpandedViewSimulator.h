#pragma once

// Adds what the expanded view shows to each entry of the State key "notches"
// (registered before this): its content and whether it draws from its pictures.
void installExpandedViewSimulator();
