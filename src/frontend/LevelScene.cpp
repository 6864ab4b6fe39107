/*
 * Leads from the level scene back to the menu through the transition.
 */
#include "frontend/LevelScene.h"

#include "frontend/TransitionScene.h"

void LevelScene::OnButtonHome() { TransitionScene::Instance(gameObject().world()).ChangeScene("Menu"); }
