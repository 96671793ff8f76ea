/*
 * Holds a camera's eye position, look-at center and up vector as separate floats; each setter
 * replaces all three components and marks the camera dirty, while restore() resets to defaults and
 * clears the flag.
 */
#include "engine/CCCamera.h"

#include <cfloat>

float CCCamera::getZEye() {
    // FLT_EPSILON places the default eye just off the origin on z.
    return FLT_EPSILON;
}

void CCCamera::restore() {
    eyeX_ = eyeY_ = 0;
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0;
    upX_ = 0;
    upY_ = 1;
    upZ_ = 0;
    dirty_ = false;
}

void CCCamera::setEyeX(float x, float y, float z) {
    eyeX_ = x;
    eyeY_ = y;
    eyeZ_ = z;
    dirty_ = true;
}

void CCCamera::setCenterX(float x, float y, float z) {
    centerX_ = x;
    centerY_ = y;
    centerZ_ = z;
    dirty_ = true;
}

void CCCamera::setUpX(float x, float y, float z) {
    upX_ = x;
    upY_ = y;
    upZ_ = z;
    dirty_ = true;
}

// All three out-pointers must be non-null; they are written unchecked.
void CCCamera::eyeX(float* x, float* y, float* z) const {
    *x = eyeX_;
    *y = eyeY_;
    *z = eyeZ_;
}

void CCCamera::centerX(float* x, float* y, float* z) const {
    *x = centerX_;
    *y = centerY_;
    *z = centerZ_;
}

void CCCamera::upX(float* x, float* y, float* z) const {
    *x = upX_;
    *y = upY_;
    *z = upZ_;
}
