#pragma once

// Registers the simulator's SetUpdateSigningKey and the "update" State key.
void installUpdateSimulator();
