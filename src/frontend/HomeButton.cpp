/*
 * A press asks the world's TransitionScene to change to "Menu".
 */
#include "frontend/HomeButton.h"

#include "frontend/TransitionScene.h"

void HomeButton::OnButtonHome() { TransitionScene::Instance(gameObject().world()).ChangeScene("Menu"); }
