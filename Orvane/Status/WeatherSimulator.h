#pragma once

// Registers the simulator's SetLocationAuthorization, SetLocation, SetWeather
// and RefreshWeather, and the "weather" State key.
void installWeatherSimulator();
