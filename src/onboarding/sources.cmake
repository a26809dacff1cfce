# The first-run flow.
orbitra_sources(onboarding
  CPP
    onboardingmodel.cpp
  QML
    FirstRunOnboarding.qml
    OnboardingStep.qml)
