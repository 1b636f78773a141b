// The frame loop of one shot: erase, move, draw, wait, and mend the firing
// launcher while the ball is still leaving it.
#include "game/flight.h"

#include "platform/pc.h"

void Shoot(ball *shot, float gravity, float drag, float wind, int16 *ground, launcher *player) {
    int count = 0;
    while (shot->dead == 0) {
        ++count;
        shot->erase(ground);
        shot->calculate(gravity, drag, wind);
        shot->draw(ground);
        pc::delay(GAMESPEED);
        if (count < player->radius && count % 2 == 1) {
            player->draw();
        }
        // A ball at rest in the air or sinking beside the field would fly for ever.
        if (count == FLIGHT_FRAME_LIMIT && shot->dead == 0) {
            shot->erase(ground);
            shot->dead = 1;
        }
    }
}
