// The precompiled header is built from this unit (see orvane_precompiled_headers).
